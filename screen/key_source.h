// The key source of the demonstration: every key a dialogue reads comes from the
// key script "STOREDOC.TUR", one key per 400 ms, with captions between keys.
// F2 at any read runs the calculator; F1 at a read with a help topic opens help.
#pragma once
#include <cstdint>

#include "screen/key_code.h"

constexpr const char* kKeyScriptFile = "STOREDOC.TUR";
constexpr uint16_t kKeyScriptSize = 2047;
constexpr uint32_t kKeyPauseMs = 400;
constexpr uint32_t kCaptionMs = 5000;
constexpr uint8_t kCaptionStart = 0x9E;
constexpr uint8_t kCaptionEnd = 0x9F;

void load_key_script();
// The key script from this file instead of the installation's STOREDOC.TUR
// (the host option --script; several programs on one installation, each its
// own script). Empty: the installation's.
void key_script_use_file(const char* path);
KeyCode next_script_key();
KeyCode read_key();
KeyCode read_key_help(int16_t topic);

// Shows a caption in its box for five seconds.
void show_caption(const char* text);

// What F2 and F1 start; set by the shell once those programs exist.
using CalculatorRunner = void (*)();
using HelpRunner = void (*)(int16_t topic);
void set_calculator_runner(CalculatorRunner runner);
void set_help_runner(HelpRunner runner);

// For tests: load a script from bytes instead of the file, and the read position.
void key_script_set_bytes(const uint8_t* bytes, uint32_t size);
uint16_t key_script_position();
// Number of keys delivered so far.
uint32_t key_script_keys_read();
