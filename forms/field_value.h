// A form field's value between its text, its number and the record buffer.
#pragma once
#include <cstddef>

#include "forms/form_field.h"
#include "tables/error_code.h"

// The text of a number field as the form shows it: empty when blank, else the
// shortest form that fits the field's width.
void number_text(const FormField& f, char* out, size_t size);
// The field's value and text from field of a record buffer; 0 or the engine's code.
ErrorCode read_field_value(RecordHandle from, FieldHandle field, FormField& into);
// The field's value into field of a record buffer (blank values blank).
ErrorCode put_field_value(RecordHandle into, FieldHandle field, const FormField& f);
// The value read again from the text after editing; 0 or the code of a date that
// does not exist.
ErrorCode text_to_value(FormField& f);
// The value of a field as a number, for the computed fields.
double numeric_value(const FormField& f);
