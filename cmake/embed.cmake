# mnq_embed_file(TARGET SYMBOL FILE [TEXT_GBK]): compiles FILE's bytes into TARGET
# as a function std::string SYMBOL().
function(mnq_embed_file target symbol file)
  cmake_parse_arguments(E "TEXT_GBK" "" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -DTEXT_GBK=${E_TEXT_GBK}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
