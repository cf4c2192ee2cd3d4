// glimmerhaven xmas demo: the executable's entry.
#include <cstdlib>

#include "host/show.h"

// exit() rather than a return: in a web page main hands control back to the
// browser at its first wait for a frame, and only exit() ends the program there
// with its code (natively the two are the same).
int main(int argc, char** argv) { std::exit(demo_main(argc, argv, builtin_show())); }
