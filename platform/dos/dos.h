// What the system asks of DOS: today's date, delays, text-mode files, starting
// programs, and DOS-style paths turned into host paths.
#pragma once
#include <cstdint>
#include <cstdio>

struct DosDate {
  int year;   // four digits
  int month;  // 1..12
  int day;    // 1..31
};

// A fixed date (host option); year 0 = use the host's date.
void dos_set_fixed_date(DosDate date);
DosDate dos_today();
// Weekday of a date, Sunday = 0; -1 when the date cannot be computed.
int dos_weekday(DosDate date);

// Delay through the clock (a point where the host presents and pumps).
void dos_delay_ms(uint32_t ms);

// The drive map: "A:" -> "/some/dir/". Drive letters not in the map keep the
// path as it is (without the drive). Backslashes become slashes.
void dos_map_drive(char letter, const char* directory);
void dos_clear_drive_map();
// Translates a DOS-style path into a host path; bounded by out_size (NUL included).
// Returns false when the result did not fit.
bool dos_translate_path(const char* dos_path, char* out, uint32_t out_size);
// Whether the folder of a DOS-style file name lies in (or below) the folder of
// a mapped drive, once ".." and links are resolved. A folder that does not
// exist counts as inside: nothing can be written there.
bool dos_within_drive_map(const char* dos_path);
// Whether the files of two DOS-style names lie in the same host folder.
bool dos_same_folder(const char* a, const char* b);

// Ends the process the way DOS does (function 4Ch), after running the exit hook
// (the host finishes its recordings, the engine closes its tables).
using DosExitHook = void (*)(int code);
void dos_set_exit_hook(DosExitHook hook);
[[noreturn]] void dos_exit(int code);

// A run may end once the key script is used up: the key source calls
// dos_script_used_up at every read past the end of its script, and the run ends
// (exit code kDosScriptDoneExit) when more than grace_keys such reads happened.
// kDosNeverStop keeps the run going, as a windowed run does.
constexpr uint32_t kDosNeverStop = 0xFFFFFFFFu;
void dos_set_stop_after_script(uint32_t grace_keys);
void dos_script_used_up();
// Exit code of a run ended that way.
constexpr int kDosScriptDoneExit = 3;
