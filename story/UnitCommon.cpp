// story/UnitCommon.cpp -- placeholder.
