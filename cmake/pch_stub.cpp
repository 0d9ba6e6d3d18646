// Stub of the program that carries the tests' precompiled header.
int main() { return 0; }
