# Writes the company schema into a C++ source as one raw string literal.
# Called with -DIN=<company.sql> -DOUT=<generated .cpp>.
file(READ ${IN} ORV_SCHEMA_TEXT)
string(FIND "${ORV_SCHEMA_TEXT}" ")orvschema\"" ORV_CLASH)
if(NOT ORV_CLASH EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )orvschema\"")
endif()
file(WRITE ${OUT}.tmp "// Generated from schema/company.sql; do not edit.\n#include \"host/DemoData.h\"\n\nnamespace orv::host {\nconst char* const kCompanySchema = R\"orvschema(${ORV_SCHEMA_TEXT})orvschema\";\n}  // namespace orv::host\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
