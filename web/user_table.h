// The users of the installation: the names of its USER table with their rights.
#pragma once
#include <map>
#include <string>

#include "shell/menu_rights.h"

// Reads USER of the installation (its tables on files, or on the server of the
// URL or of its settings). Names and rights in UTF-8; a right that is not one
// of 查询, 库存, 业务, 全部 gives the least, 查询. False with the reason in error.
bool read_user_rights(const std::string& installation, const std::string& server,
                      std::map<std::string, DeskRight>* users, std::string* error);
// The host option word of a right: query, stock, business, all.
const char* desk_right_option(DeskRight right);
