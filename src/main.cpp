#include "platform/core/Engine.h"

int main() {
    zarvel::platform::Engine::Get().Frame(1.0 / 60);
    return 0;
}
