// The program each room's objects are linked into to prove that everything they call is
// defined in that room or below it (cmake/Rooms.cmake). It is built, never run.
int main() {
    return 0;
}
