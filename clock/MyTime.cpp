// clock/MyTime.cpp -- placeholder.
