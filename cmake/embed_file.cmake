# cmake -DIN=file -DOUT=file.cpp -DSYMBOL=name [-DTEXT_GBK=ON] -P embed_file.cmake
# Writes a C++ source whose function SYMBOL() returns the file's bytes. With
# TEXT_GBK the file is a UTF-8 text that is stored with CR LF line ends in
# code page 936.
set(source "${IN}")
if(TEXT_GBK)
  file(READ "${IN}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT}.crlf" "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t GBK "${OUT}.crlf" OUTPUT_FILE "${OUT}.gbk" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${IN} is not a UTF-8 text that GBK can hold")
  endif()
  set(source "${OUT}.gbk")
endif()
file(READ "${source}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include <string>\n\nnamespace {\nconst unsigned char kBytes[${size} + 1] = {\n${bytes}0};\n}  // namespace\n\nstd::string ${SYMBOL}() {\n    return std::string(reinterpret_cast<const char*>(kBytes), ${size});\n}\n")
