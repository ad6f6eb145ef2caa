/*
 * Hands the arguments after the program name to table_tool_run.
 */
#include <cstdio>

#include "tools/table/table_tool.h"

int main(int argc, char** argv) { return table_tool_run(argc - 1, argv + 1, stdout, stderr); }
