# Usage: cmake -DOBJDUMP=... -DEXE=... -P check_release_binary.cmake
# Fails unless EXE is a GUI-subsystem program importing exactly the system
# DLLs that every Windows installation has.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${EXE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${headers}")
set(dlls)
foreach(line IN LISTS lines)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(TOUPPER "${dll}" dll)
    list(APPEND dlls "${dll}")
endforeach()
list(SORT dlls)
set(expected ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL)
if(NOT dlls STREQUAL expected)
    message(FATAL_ERROR "imports: ${dlls}; expected: ${expected}")
endif()

if(NOT headers MATCHES "Subsystem[ \t]+0*2[ \t]+\\(Windows GUI\\)")
    message(FATAL_ERROR "not a Windows GUI program")
endif()
message(STATUS "imports ${dlls}, Windows GUI subsystem")
