// The built-in program "calculat.com": the desk calculator drawn inside the
// calculator's accessory window, its keys from the operator keyboard, Esc ends it.
#pragma once

constexpr const char* kCalculatorProgram = "calculat.com";

// The area it draws in: the calculator's window, 352 x 178 at (120, 118).
constexpr int kCalculatorX = 120, kCalculatorY = 118, kCalculatorWidth = 352, kCalculatorHeight = 178;

void calculator_program();
