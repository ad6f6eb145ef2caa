// The program: start the engine and the graphics mode, build the menus, load the
// configuration and the key script, draw the desktop, run the menus, shut down.
#pragma once

// Returns the exit code: 0, or 1 when the engine or the graphics mode could not
// be started or the engine did not shut down cleanly.
int inventory_main();
