# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-program benchmarks: the command-line program, the window's views and start-up. Each
# sets what it measures against a floor measured in the same run (see the programs' comments).

# The store and the command-line program as separate processes; no Qt.
add_executable(bench_cli bench_cli.cpp)
target_link_libraries(bench_cli PRIVATE quillock_store quillock_warnings benchmark::benchmark_main)
target_compile_definitions(bench_cli PRIVATE QUILLOCK_CLI_PATH="$<TARGET_FILE:quillock-cli>")
add_dependencies(bench_cli quillock-cli)
set_target_properties(bench_cli PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

if(TARGET quillock_gui)
    # The main window's tree and field list on a large file.
    add_executable(bench_views bench_views.cpp)
    target_link_libraries(bench_views
        PRIVATE quillock_gui quillock_warnings benchmark::benchmark_main)
    # No Q_OBJECT classes of its own.
    set_target_properties(bench_views PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

    # The notes pane on one very long line.
    add_executable(bench_notes bench_notes.cpp)
    target_link_libraries(bench_notes
        PRIVATE quillock_gui quillock_warnings benchmark::benchmark_main)
    set_target_properties(bench_notes PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

    # The floor for start-up: an empty main window, started and ended like the program.
    add_executable(minimal_window minimal_window.cpp)
    target_link_libraries(minimal_window PRIVATE Qt6::Widgets quillock_warnings)
    set_target_properties(minimal_window PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

    # Start-up of the program to its first shown window, as a process; no Qt in the runner.
    add_executable(bench_startup bench_startup.cpp)
    target_link_libraries(bench_startup PRIVATE quillock_warnings benchmark::benchmark_main)
    target_compile_definitions(bench_startup PRIVATE
        QUILLOCK_APP_PATH="$<TARGET_FILE:quillock>"
        MINIMAL_WINDOW_PATH="$<TARGET_FILE:minimal_window>")
    add_dependencies(bench_startup quillock minimal_window)
    set_target_properties(bench_startup PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()
