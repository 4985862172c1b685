/*
 * Reports on stderr how many arguments followed the program name, then exits with 0.
 */
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    std::fprintf(stderr, "Quorvane: the window is not built yet; %d folder(s) given.\n", argc - 1);
    return 0;
}
