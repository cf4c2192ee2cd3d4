// Linked into every program of the sanitizer build (XMASDEMO_SANITIZE): the runtime's
// own defaults, read before main. ASAN_OPTIONS in the environment still overrides them.
//
// intercept_tls_get_addr=0: the runtime's hook on __tls_get_addr records the bounds of
// dynamic TLS blocks so that the leak check can scan them. With the GL driver's libraries
// loaded it keeps wrong bounds for one block (seen: a block at 0xa46 of 96 GB), and the
// exit-time leak scan dies on it ("Tracer caught signal 11") after every test has passed;
// whether it does depends on the memory layout, so a change of environment can bring it
// on. Without the hook those blocks are glibc's heap allocations, reached from the thread's
// own TLS like any other, so the leak check still sees what they point to.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
