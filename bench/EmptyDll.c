/* A DLL that does nothing: what loading any DLL costs, for tools/bench-dll. */
int EmptyDllNothing(void) {
  return 0;
}
