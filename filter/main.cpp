#include <cstdio>

int main() {
    std::fputs("Usage: strandle job-id user title copies options [file]\n", stderr);
    return 1;
}
