// glimmerhaven xmas demo: the executable's entry.
#include "host/show.h"

int main(int argc, char** argv) { return demo_main(argc, argv, builtin_show()); }
