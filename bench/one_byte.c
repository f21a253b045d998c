/* The least a program can do on a caller's line: start, write one byte and
   end. The baseline for how long the door takes to say its first byte. */
#include <unistd.h>

int main(void) { return write(1, "x", 1) == 1 ? 0 : 1; }
