/*
 * Prints the program's name on one line and exits with status 0.
 */
#include <cstdio>
int main() {
    std::puts("Heronway");
    return 0;
}
