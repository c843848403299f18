# The scripted dialog service, shared by the tests, the fuzzer and the benchmarks.
if(NOT TARGET plandra_scripteddialogs)
  add_library(plandra_scripteddialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/ScriptedDialogs.cpp)
  target_include_directories(plandra_scripteddialogs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(plandra_scripteddialogs PUBLIC plandra_platform)
endif()
