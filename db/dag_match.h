// Fixed names and the library files they match: a fixed name such as
// 'add[8,4]' is read from the file of exactly that name or else from the
// file whose constant parameters agree and whose formals take the rest
// ('add[8,m]', binding m = 4).
#pragma once

// Parses name as a fixed name (kind 3; with keep, parse_string_keep) when it
// holds only the characters of fixed names. A sign or blank, which the
// scanner would pass over ('a[-1]' read as 'a[1]'), makes it no fixed name.
bool parse_fixed_name(const char *name, bool keep);

// The value of parameter i of the fixed name parsed last.
int fixed_name_value(int i);

// The best file for a fixed name in the file-name table of type (LIB_CELL,
// LIB_DAG or LIB_POWER): the file of exactly that name, else the one
// with the most equal constant parameters whose formals take the other
// values (of equally good files the one met last in the name's bucket). For
// such a file, param_values holds the values bound to its identifiers.
// NULL when nothing matches, and after "Matching Dag: Name is not fixed.\n"
// or "Matching Dag: Illegal type.\n". The text belongs to the table.
const char *match_dag(const char *name, int type);
