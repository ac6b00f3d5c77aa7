/* Counts the statement compiles of everything in the process: the ODBC calls
 * that compile a text (SQLPrepare, SQLExecDirect) and SQLite's own prepares
 * (which the SQLite ODBC driver makes). Linked into a test program ahead of
 * the libraries it stands in for, so its definitions win; each forwards to the
 * real function of the library that is loaded. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sql.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

static long odbcCompiles;
static long sqliteCompiles;

long OrvOdbcCompiles(void) { return odbcCompiles; }
long OrvSqliteCompiles(void) { return sqliteCompiles; }

/* The real function: from the named library when it is loaded (a plug-in may
 * have loaded it out of the global scope), else the next definition. */
static void* Real(const char* library, const char* name) {
  void* lib = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  void* f = lib ? dlsym(lib, name) : NULL;
  if (lib) dlclose(lib);
  if (!f) f = dlsym(RTLD_NEXT, name);
  if (!f) abort();
  return f;
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
  static SQLRETURN(SQL_API * real)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
  if (!real) real = (SQLRETURN(SQL_API*)(SQLHSTMT, SQLCHAR*, SQLINTEGER))Real("libodbc.so.2", "SQLPrepare");
  ++odbcCompiles;
  return real(stmt, text, length);
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
  static SQLRETURN(SQL_API * real)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
  if (!real) real = (SQLRETURN(SQL_API*)(SQLHSTMT, SQLCHAR*, SQLINTEGER))Real("libodbc.so.2", "SQLExecDirect");
  ++odbcCompiles;
  return real(stmt, text, length);
}

typedef int (*PrepareV2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
typedef int (*PrepareV3)(sqlite3*, const char*, int, unsigned int, sqlite3_stmt**, const char**);

int sqlite3_prepare(sqlite3* db, const char* sql, int n, sqlite3_stmt** stmt, const char** tail) {
  static PrepareV2 real;
  if (!real) real = (PrepareV2)Real("libsqlite3.so.0", "sqlite3_prepare");
  ++sqliteCompiles;
  return real(db, sql, n, stmt, tail);
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int n, sqlite3_stmt** stmt, const char** tail) {
  static PrepareV2 real;
  if (!real) real = (PrepareV2)Real("libsqlite3.so.0", "sqlite3_prepare_v2");
  ++sqliteCompiles;
  return real(db, sql, n, stmt, tail);
}

int sqlite3_prepare_v3(sqlite3* db, const char* sql, int n, unsigned int flags, sqlite3_stmt** stmt,
                       const char** tail) {
  static PrepareV3 real;
  if (!real) real = (PrepareV3)Real("libsqlite3.so.0", "sqlite3_prepare_v3");
  ++sqliteCompiles;
  return real(db, sql, n, flags, stmt, tail);
}

/* Preloaded into another program (scripts/bench), the counts are printed at its end. */
__attribute__((destructor)) static void PrintCounts(void) {
  const char* print = getenv("ORV_PRINT_COMPILES");
  if (print && *print) fprintf(stderr, "compiles odbc=%ld sqlite=%ld\n", odbcCompiles, sqliteCompiles);
}
