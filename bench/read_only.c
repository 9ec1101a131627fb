/* The floor of tessaril-state's start: a C program that reads the file named by its argument
   whole, and nothing else. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    static char buffer[1 << 16];
    if (argc != 2)
        return 2;
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0)
        return 2;
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        ;
    close(fd);
    return n < 0 ? 2 : 0;
}
