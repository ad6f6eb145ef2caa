// The suite's table passwords are built from the installation's two seeds:
// character i of the seed becomes its code + i (within a byte).
#pragma once

// Writes the password of seed into out (at most out_size - 1 characters and a NUL).
void make_table_password(const char* seed, char* out, unsigned out_size);

// Builds the passwords of the seeds password_seed_1 and password_seed_2 of the
// loaded settings and registers them with the engine; seeds and passwords live
// only in buffers wiped at once. True when both seeds are there.
bool register_table_passwords();
