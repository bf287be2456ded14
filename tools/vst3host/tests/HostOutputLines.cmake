# as_lines(<text> <out_var>): one CMake list entry per line of text. CMake lists split on ';' and keep
# '[...]' together, so both are hidden first: ';' becomes "<semicolon>", '[' and ']' become '<' and '>'.
function(as_lines text out_var)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
