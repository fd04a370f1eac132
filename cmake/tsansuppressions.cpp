// Linked into every test program of a KV_SANITIZE=thread build.
//
// Only libraries that are not instrumented belong here: their own
// synchronisation is invisible to the sanitizer, so it reports races that
// are none. FluidSynth renders with OpenMP (libgomp).
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libgomp.so\n";
}
