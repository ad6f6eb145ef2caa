// A key from the person at the machine, for the help viewer and the accessories,
// which read the keyboard themselves and leave the key script where it stands.
#pragma once
#include "screen/key_code.h"

// Shows the screen, then waits for the key. Where no person answers (the
// operator keys of a headless run, or the Esc given when there are none) the
// key is paced like a scripted key (400 ms), so that a recording shows each
// step, the help or the accessory's window included, as a person would see it.
// Interactive runs never pause.
KeyCode read_operator_key();
