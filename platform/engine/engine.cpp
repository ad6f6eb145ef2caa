// The front of the engine: its start and end, the checks every call has in
// common, and the routing of each call to the backend of its table - the
// table files, or the tables on the server (backend.h).
#include <array>
#include <cstring>
#include <vector>

#include "platform/engine/backend.h"
#include "platform/engine/cursor_moves.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

namespace {

// engine_init sets this flag and engine_exit clears it as its last step, so the calls engine_exit
// makes itself, such as table_close, still pass the test.
bool ready() { return engine_state().initialised; }

// Both backends, in the order in which the engine's end leaves them.
const std::array<const EngineBackend*, 2>& backends() {
  // The list is made at the first call, not at program start, so it does not depend on the order
  // in which source files set up their static objects.
  static const std::array<const EngineBackend*, 2> list{&file_backend(), &server_backend()};
  return list;
}

// The backend that holds a name, with the name resolved for it. With a
// server set, a name inside the installation that the server cannot take is
// refused (its code), never made a file; other bad names are the file
// backend's to refuse.
short route(const char* name, TableName* out, const EngineBackend** backend) {
  // The text is set before the server is asked, so the backend gets the name as the caller wrote
  // it even when the lookup gives a code.
  out->text = name;
  bool on_server = false;
  short code = server_table_of(name, &on_server, &out->server);
  // Without a server the code is dropped and the file backend gets the name. With one, the code
  // goes back together with the server backend; engine_begin_unit and table_same rely on that pair
  // to tell a refused server name from a file name.
  if (code) {
    *backend = engine_server_url().empty() ? &file_backend() : &server_backend();
    return engine_server_url().empty() ? kEngineOk : code;
  }
  *backend = on_server ? &server_backend() : &file_backend();
  return kEngineOk;
}

// The open table of a handle and its backend, or the code why not.
short open_table(TableHandle handle, const EngineBackend** backend) {
  // Tested before the handle is looked up, so a call outside engine_init and engine_exit gives
  // this code and not that of a bad handle.
  if (!ready()) return kEngineNotInitialised;
  Table* t = table_of(handle);
  if (!t) return kEngineBadTableHandle;
  *backend = t->backend;
  return kEngineOk;
}

// Only a to z are raised to upper case ('a' 97 - 32 gives 'A' 65), so the result does not depend
// on the locale and every other byte must match exactly. The closing NUL is compared too: "AB" and
// "ABC" differ where NUL meets 'C'.
bool same_name(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    // The two bytes are equal here, so a NUL in x means that both names end together.
    if (!x) return true;
  }
}

// A name has 1 to 24 bytes. "__seq__" is refused in any mix of case because table files use it for
// their own primary key column, and SQLite's column names ignore case.
short valid_field_name(const char* name) {
  if (!name) return kEngineInvalidArgument;
  size_t n = std::strlen(name);
  if (n == 0 || n > kEngineFieldNameMax) return kEngineBadFieldName;
  if (same_name(name, "__seq__")) return kEngineBadFieldName;
  return kEngineOk;
}

// A call on a table by its name, handed to the backend that holds it.
template <class Call>
short by_name(const char* name, Call call) {
  // The call runs only once the engine is ready and the name is routed without a code. It gets a
  // reference to n, which lives in this frame, so it must not keep that reference after it
  // returns.
  if (!ready()) return kEngineNotInitialised;
  TableName n;
  const EngineBackend* backend = nullptr;
  if (short code = route(name, &n, &backend)) return code;
  return call(*backend, n);
}

}  // namespace

// Picks the same backend as route, but hands back the lookup's code even when no server is set,
// where route would give kEngineOk. It does not test ready().
short route_name(const char* name, TableName* out, const EngineBackend** backend) {
  out->text = name;
  bool on_server = false;
  const short code = server_table_of(name, &on_server, &out->server);
  *backend = (code ? !engine_server_url().empty() : on_server) ? &server_backend() : &file_backend();
  return code;
}

short engine_init() {
  auto& s = engine_state();
  if (s.initialised) return kEngineAlreadyInitialised;
  s.initialised = true;
  return kEngineOk;
}

// The order matters: units are abandoned first, so closing a table finds none active; tables are
// closed while their backends still work; then the backends finish. The shared state is cleared
// after that, since table_close needs the table list and the initialised flag.
short engine_exit() {
  auto& s = engine_state();
  if (!s.initialised) return kEngineNotInitialised;
  for (const EngineBackend* b : backends())
    if (b->unit_active()) b->abandon_unit();
  // Handles start at 1, so slot 0 is handle 1. A slot may be empty and is then passed over.
  for (size_t i = 0; i < s.tables.size(); ++i)
    if (s.tables[i]) table_close(static_cast<TableHandle>(i + 1));
  for (const EngineBackend* b : backends()) b->finish();
  s.tables.clear();
  s.recbufs.clear();
  for (auto& p : s.passwords) {
    // The zeros are written through a volatile pointer because plain writes to memory that is
    // about to be released may be dropped by the compiler.
    volatile char* c = p.text.data();
    for (size_t i = 0; i < p.text.size(); ++i) c[i] = 0;
  }
  s.passwords.clear();
  s.initialised = false;
  return kEngineOk;
}

// There is no ready() test, so the wait can be set before engine_init. The value is kept in the
// engine's state and also given to both backends; 0 is accepted.
short engine_set_busy_timeout(int milliseconds) {
  if (milliseconds < 0) return kEngineOutOfRange;
  engine_state().busy_ms = milliseconds;
  for (const EngineBackend* b : backends()) b->set_busy_timeout(milliseconds);
  return kEngineOk;
}

namespace {

// The fields of a new table from the caller's names and types; 0 or the code.
short new_fields(short field_count, const char* const* names, const char* const* types, std::vector<FieldDef>* fields) {
  if (field_count < 1 || field_count > 255) return kEngineOutOfRange;
  if (!names || !types) return kEngineInvalidArgument;
  // On a failure further down the list stays partly filled, so callers use it only after
  // kEngineOk.
  fields->assign(static_cast<size_t>(field_count), FieldDef{});
  for (short i = 0; i < field_count; ++i) {
    short code = valid_field_name(names[i]);
    if (code) return code;
    // Each name is compared with those before it, ignoring case, so "Price" after "PRICE" is
    // refused. At 255 fields this is at most 32,385 comparisons.
    for (short j = 0; j < i; ++j)
      if (same_name(names[i], names[j])) return kEngineBadFieldName;
    if (!field_type_valid(types[i], &(*fields)[static_cast<size_t>(i)])) return kEngineInvalidArgument;
    (*fields)[static_cast<size_t>(i)].name = names[i];
  }
  return kEngineOk;
}

// A working table made as a caller would make it: created, then its records
// appended together in bulk work.
short create_then_append(const char* name, short field_count, const char* const* names, const char* const* types,
                         int32_t record_count, const char* const* texts) {
  short code = table_create(name, field_count, names, types);
  if (code) return code;
  TableHandle t = 0;
  RecordHandle r = 0;
  if ((code = table_open(name, &t, 0, 0))) return code;
  code = recbuf_open(t, &r);
  if (!code) code = engine_begin_bulk(t);
  // The first code ends both loops and skips engine_end_bulk. One buffer serves all records, as
  // every field is put anew for each of them.
  for (int32_t n = 0; !code && n < record_count; ++n) {
    // The texts lie record after record: with 3 fields, the second field (i = 1) of the third
    // record (n = 2) is texts[2 * 3 + 1], that is texts[7].
    for (short i = 0; !code && i < field_count; ++i)
      code = put_alpha(r, static_cast<FieldHandle>(i + 1),
                       texts[static_cast<size_t>(n) * static_cast<size_t>(field_count) + static_cast<size_t>(i)]);
    if (!code) code = record_append(t, r);
  }
  if (!code) code = engine_end_bulk(t);
  // The table is closed after a failure too. As engine_end_bulk has then not succeeded, closing
  // discards the appended records. The earlier code is the one returned; the code of the close
  // counts only when all else went well.
  const short closed = table_close(t);
  return code ? code : closed;
}

}  // namespace

short table_create_keyed(const char* name, short field_count, const char* const* names, const char* const* types,
                         short key_fields) {
  if (!ready()) return kEngineNotInitialised;
  // key_fields is judged only when the field count is in range, so a bad count gets
  // kEngineOutOfRange from new_fields, whatever key_fields holds.
  if (field_count >= 1 && field_count <= 255 && key_fields != 0 && key_fields != 1) return kEngineInvalidArgument;
  std::vector<FieldDef> fields;
  if (short code = new_fields(field_count, names, types, &fields)) return code;
  return by_name(
      name, [&](const EngineBackend& b, const TableName& n) { return b.table_create(n, fields, key_fields != 0); });
}

short table_create(const char* name, short field_count, const char* const* names, const char* const* types) {
  return table_create_keyed(name, field_count, names, types, 0);
}

short table_create_working(const char* name, short field_count, const char* const* names, const char* const* types,
                           int32_t record_count, const char* const* texts) {
  if (!ready()) return kEngineNotInitialised;
  if (field_count < 1 || !types || record_count < 0 || (record_count > 0 && !texts)) return kEngineInvalidArgument;
  // Only alpha fields are taken, since the records arrive as texts and are stored as put_alpha
  // takes them.
  for (short i = 0; i < field_count; ++i)
    if (!types[i] || types[i][0] != 'A') return kEngineInvalidArgument;
  // The product is taken in 64 bits: 10,000,000 records of 255 fields are 2,550,000,000 texts,
  // more than an int32_t holds. All texts are checked before the table is made, so a null one late
  // in the list leaves an existing table of that name as it was.
  for (int64_t n = 0; n < static_cast<int64_t>(record_count) * field_count; ++n)
    if (!texts[n]) return kEngineInvalidArgument;
  std::vector<FieldDef> fields;
  if (short code = new_fields(field_count, names, types, &fields)) return code;
  return by_name(name, [&](const EngineBackend& b, const TableName& n) {
    // This entry of a backend may be null; the table is then made through the public calls.
    // create_then_append takes the caller's arrays, not fields, because table_create builds its
    // own list from them.
    return b.table_create_working ? b.table_create_working(n, fields, record_count, texts)
                                  : create_then_append(name, field_count, names, types, record_count, texts);
  });
}

short table_exists(const char* name, short* flag) {
  // A null flag is judged only when the engine is ready; otherwise by_name gives
  // kEngineNotInitialised.
  if (ready() && !flag) return kEngineInvalidArgument;
  return by_name(name, [&](const EngineBackend& b, const TableName& n) { return b.table_exists(n, flag); });
}

short table_same(const char* a, const char* b, short* same) {
  if (!ready()) return kEngineNotInitialised;
  if (!same) return kEngineInvalidArgument;
  TableName na, nb;
  const EngineBackend *ba = nullptr, *bb = nullptr;
  // Both names are routed before either code is looked at, so ba and bb are both set below. Two
  // file names carry no code from route, and the file backend judges them.
  const short ca = route(a, &na, &ba), cb = route(b, &nb, &bb);
  if (ba == &server_backend() || bb == &server_backend()) {
    // A server table and a table file are never the same table.
    if (ca || cb) return ca ? ca : cb;
    if (ba == bb) return ba->table_same(na, nb, same);
    *same = 0;
    return kEngineOk;
  }
  return ba->table_same(na, nb, same);
}

short table_delete(const char* name) {
  return by_name(name, [](const EngineBackend& b, const TableName& n) { return b.table_delete(n); });
}

short table_empty(const char* name) {
  return by_name(name, [](const EngineBackend& b, const TableName& n) { return b.table_empty(n); });
}

short table_copy(const char* source, const char* target) {
  if (!ready()) return kEngineNotInitialised;
  // The server's backend copies between the two; the codes of the names are its to give.
  TableName s, t;
  const EngineBackend *bs = nullptr, *bt = nullptr;
  // The codes are left aside, but route sets the backend in every case, so bs and bt are never
  // null.
  route(source, &s, &bs);
  route(target, &t, &bt);
  // The file backend is used only when both names are its own. For a file copied to the server, bs
  // is the file backend, so *bt, the server's, is taken.
  const EngineBackend& b = bs == &server_backend() ? *bs : *bt;
  return b.table_copy(s, t);
}

short table_protect(const char* name, const char* password) {
  if (!ready()) return kEngineNotInitialised;
  if (!password || !*password || std::strlen(password) > kEnginePasswordMax) return kEngineInvalidArgument;
  return by_name(name, [&](const EngineBackend& b, const TableName& n) { return b.table_protect(n, password); });
}

short table_open(const char* name, TableHandle* out, short index, short save_every_change) {
  (void)save_every_change;
  if (!ready()) return kEngineNotInitialised;
  if (!out || index != 0) return kEngineInvalidArgument;
  short code = by_name(name, [&](const EngineBackend& b, const TableName& n) { return b.table_open(n, out); });
  if (code) return code;
  // A file put in the place of another table is refused, whatever it holds.
  code = check_expected_layout(*out, name);
  // The layout can be compared only once the table is open, so a mismatch must close the new
  // handle again. *out becomes 0, which is no handle.
  if (code) {
    (void)table_close(*out);
    *out = 0;
  }
  return code;
}

short table_close(TableHandle table) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  return b->table_close(table);
}

short table_record_count(TableHandle table, RecordNumber* count) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  if (!count) return kEngineInvalidArgument;
  return move_count(*table_of(table), count);
}

// The answer comes from the schema kept with the open table; no backend is called.
short table_field_count(TableHandle table, short* count) {
  if (!ready()) return kEngineNotInitialised;
  Table* t = table_of(table);
  if (!t) return kEngineBadTableHandle;
  if (!count) return kEngineInvalidArgument;
  *count = static_cast<short>(t->schema.fields.size());
  return kEngineOk;
}

namespace {

short field_text(TableHandle table, FieldHandle field, short size, char* out, bool type) {
  if (!ready()) return kEngineNotInitialised;
  Table* t = table_of(table);
  if (!t) return kEngineBadTableHandle;
  if (field < 1 || static_cast<size_t>(field) > t->schema.fields.size()) return kEngineBadFieldHandle;
  if (!out || size < 1) return kEngineInvalidArgument;
  const FieldDef& f = t->schema.fields[static_cast<size_t>(field) - 1];
  const std::string& text = type ? f.type : f.name;
  // Only a type must fit whole: "A25" needs a size of 4, and cut to "A2" it would read as a
  // different valid type. A name is cut instead.
  if (text.size() + 1 > static_cast<size_t>(size) && type) return kEngineBufferTooSmall;
  // One byte is kept for the NUL: a name of 10 bytes with size 6 gives n = 5 and the NUL at
  // out[5]. size is at least 1 here, so size - 1 cannot wrap.
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return kEngineOk;
}

}  // namespace

short field_name(TableHandle table, FieldHandle field, short size, char* out) {
  return field_text(table, field, size, out, false);
}

short field_type(TableHandle table, FieldHandle field, short size, char* out) {
  return field_text(table, field, size, out, true);
}

short engine_begin_bulk(TableHandle table) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  return b->begin_bulk(table);
}

short engine_end_bulk(TableHandle table) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  return b->end_bulk(table);
}

// The moves, over the table's row source; the writes, handed to its backend.
#define STOREDOC_MOVE(move, ...)                       \
  const EngineBackend* b = nullptr;                    \
  if (short code = open_table(table, &b)) return code; \
  return move(*table_of(table) __VA_OPT__(, ) __VA_ARGS__)
// Both macros need a parameter called table in the function around them, and declare b and code
// there. __VA_OPT__ adds the comma only when arguments follow, so
// STOREDOC_BY_HANDLE(record_delete) ends in b->record_delete(table).
#define STOREDOC_BY_HANDLE(call, ...)                  \
  const EngineBackend* b = nullptr;                    \
  if (short code = open_table(table, &b)) return code; \
  return b->call(table __VA_OPT__(, ) __VA_ARGS__)

// In the moves b serves only the check of the handle; the move itself works on the Table, with the
// same code for both backends.
short record_first(TableHandle table) { STOREDOC_MOVE(move_first); }
short record_next(TableHandle table) { STOREDOC_MOVE(move_next); }
short record_prev(TableHandle table) { STOREDOC_MOVE(move_prev); }
short record_goto(TableHandle table, RecordNumber number) { STOREDOC_MOVE(move_goto, number); }
short record_number(TableHandle table, RecordNumber* out) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  if (!out) return kEngineInvalidArgument;
  return move_number(*table_of(table), out);
}
short record_get(TableHandle table, RecordHandle record) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  Recbuf* r = recbuf_of(record);
  // The buffer must belong to this very handle: one opened through another handle is refused, even
  // if both handles are of the same table.
  if (!r || r->table != table) return kEngineBadRecordHandle;
  return move_get(*table_of(table), *r);
}
short record_append(TableHandle table, RecordHandle record) { STOREDOC_BY_HANDLE(record_append, record); }
short record_update(TableHandle table, RecordHandle record) { STOREDOC_BY_HANDLE(record_update, record); }
short record_delete(TableHandle table) { STOREDOC_BY_HANDLE(record_delete); }
short search_field(TableHandle table, RecordHandle record, FieldHandle field, short mode) {
  const EngineBackend* b = nullptr;
  if (short code = open_table(table, &b)) return code;
  // The buffer gives only the value to look for and is not changed. A search moves the cursor;
  // record_get then reads the record.
  const Recbuf* r = recbuf_of(record);
  if (!r || r->table != table) return kEngineBadRecordHandle;
  if (mode < 0 || mode > 3) return kEngineInvalidArgument;
  if (field < 1 || static_cast<size_t>(field) > table_of(table)->schema.fields.size()) return kEngineBadFieldHandle;
  return move_search(*table_of(table), *r, field, mode);
}

#undef STOREDOC_MOVE
#undef STOREDOC_BY_HANDLE

// The checks go from cheap to costly, and a backend is asked to lock tables only after every name
// is routed and all are found to be of one kind.
short engine_begin_unit(const char* const* names, short count) {
  if (!ready()) return kEngineNotInitialised;
  // Both backends are asked, so a unit on the server also keeps one in table files from starting,
  // and the other way round.
  for (const EngineBackend* b : backends())
    if (b->unit_active()) return kEngineInvalidArgument;
  if (!names || count < 1 || count > kMaxUnitTables) return kEngineInvalidArgument;
  // A unit is on the server or in table files, never both (83).
  std::vector<TableName> resolved(static_cast<size_t>(count));
  size_t on_server = 0;
  for (short i = 0; i < count; ++i) {
    const EngineBackend* b = nullptr;
    short code = route(names[i], &resolved[static_cast<size_t>(i)], &b);
    // Only a server name can carry a code here; bad file names are left to the file backend's
    // begin_unit.
    if (b == &server_backend()) {
      if (code) return code;
      ++on_server;
    }
  }
  if (on_server == 0) return file_backend().begin_unit(resolved.data(), count);
  // With 3 names of which 2 are on the server, on_server is 2 and the unit is refused before any
  // table is locked.
  if (on_server < resolved.size()) return kEngineTableOpen;
  return server_backend().begin_unit(resolved.data(), count);
}

short engine_abandon_unit() {
  if (!ready()) return kEngineNotInitialised;
  // engine_begin_unit lets no second unit start, so the first active one found is the only one.
  // With none active the loop ends and the call is refused.
  for (const EngineBackend* b : backends())
    if (b->unit_active()) return b->abandon_unit();
  return kEngineInvalidArgument;
}

short engine_commit_unit() {
  if (!ready()) return kEngineNotInitialised;
  // The backend's code is returned as it is, so a commit that failed there reaches the caller.
  for (const EngineBackend* b : backends())
    if (b->unit_active()) return b->commit_unit();
  return kEngineInvalidArgument;
}
