// Every case of the engine's suite runs on table files and on the server.
#include "tests/engine/engine_fixture.h"

INSTANTIATE_TEST_SUITE_P(Backends, EngineTest, STOREDOC_BACKENDS);
