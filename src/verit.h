// The evaluator's shared argument cursor and the routines the source files
// call across one another.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdint.h>

#include "platform.h"

// The argument vector as main received it, how many of its elements may be
// consumed, and the index of the next one not yet consumed.
extern char **arg_list;
extern int arg_limit;
extern int arg_pos;

/// Write the line "NAME: MESSAGE" to stderr, then exit with status 1.
/// The format, one of the evaluator's texts, holds at most one "%s", which
/// takes arg.
[[noreturn]] void report_syntax_error(const char *format, const char *arg);
/// report_syntax_error with "argument expected".
[[noreturn]] void report_missing_argument();

// Argument-count rules.
int eval_by_count();
int eval_one_operand(const char *text);
int eval_two_operands();
int eval_three_operands();

// The general grammar.
int eval_expression();

// Binary operators and integer operands.
int is_binary_op(const char *text);
int eval_binary();
int parse_integer_operand(const char *text, int32_t *value);
/// "integer expression expected" before or after the operator OP.
[[noreturn]] void report_integer_expected(int after, const char *op);

// Unary predicates.
/// Whether TEXT is "-" and one character, the form of a unary predicate.
int is_unary_form(const char *text);
int eval_unary();
