// script/MyString.cpp -- placeholder.
