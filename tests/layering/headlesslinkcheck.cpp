// A program of the layers below the window system and nothing above them; see CMakeLists.txt.
int main() {
    return 0;
}
