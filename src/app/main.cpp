#include <cstdio>

int main() {
    std::puts("tavrik");
    return 0;
}
