// A key from the person at the machine, for the help viewer and the accessories,
// which read the keyboard themselves and leave the key script where it stands.
#pragma once
#include "screen/key_code.h"

// Shows the screen, then waits for the key. A key that comes from the operator
// keys of a headless run is paced like a scripted key (400 ms), so a recording
// shows each step the way a person would have seen it.
KeyCode read_operator_key();
