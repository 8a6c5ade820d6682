// sound/MyWave.cpp -- placeholder.
