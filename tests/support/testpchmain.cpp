// The program that holds the test programs' shared precompiled headers; it does nothing.
int main() {
    return 0;
}
