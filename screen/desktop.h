// The desktop: title panel, work area, status panel, hint panel and key-hint
// line, and today's date text.
#pragma once

void draw_desktop();
// Writes "YYYY年MM月DD日  星期X" into dest (at least 23 bytes).
void format_today(char* dest);
