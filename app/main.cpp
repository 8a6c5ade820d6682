// app/main.cpp -- the player's entry.
int main() { return 0; }
