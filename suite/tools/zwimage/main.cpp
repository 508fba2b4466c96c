#include <cstdio>

int main()
{
    std::fprintf(stderr, "usage: zwimage info FILE | convert IN OUT\n");
    return 2;
}
