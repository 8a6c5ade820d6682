// graphics/MyCg.cpp -- placeholder.
