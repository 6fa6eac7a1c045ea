/* The interface between the window program `vantrel` and its optional plug-in.
 *
 * A plug-in is a shared library named VANTREL_PLUGIN_LIBRARY that lies beside the program
 * (in the program's own directory: no other place is searched, neither the current directory
 * nor the system's library path). It exports the four entries below with C linkage; when one
 * of them is missing the library is not used. The program calls the plug-in only on its own
 * thread, and the plug-in must call the services only on that thread too (from a timer or a
 * window of its own that runs in the program's event loop), never from a thread of its own.
 *
 * Start and end:
 *   TipInit(instance, 0, services) is called once the main window exists. `services` is the
 *     table of VANTREL_TIP_SERVICE_COUNT entries, valid until TipExit. A result other than 0
 *     refuses: the program unloads the library at once and never calls TipExit.
 *   TipExit() is called once when the main window is destroyed; the table is gone after it.
 *   TipGetImpLvl(argument0, argument1, argument2) must exist; the program does not ask it
 *     today (the host's wrapper passes the three arguments through and returns its answer).
 *   TipNtcStsChg(status) tells the plug-in one of the VANTREL_TIP_STATUS_ notices.
 *
 * No service may be called from inside TipInit, TipExit or TipNtcStsChg, nor from inside
 * another service: such a call is refused with VANTREL_TIP_RESULT_REENTERED and does nothing.
 * (A notice handler may start a timer that calls the services once it has returned.)
 *
 * Each service is entry VANTREL_TIP_<NAME> of the table; cast it to its type below before the
 * call. Every service returns one of the VANTREL_TIP_RESULT_ codes.
 */
#ifndef VANTREL_PLUGIN_H
#define VANTREL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VANTREL_PLUGIN_LIBRARY "librazeri.so"

/* --- Result codes --- */
#define VANTREL_TIP_RESULT_OK 0x0000
#define VANTREL_TIP_RESULT_WRITE_FAILED 0x0200      /* target memory write failed */
#define VANTREL_TIP_RESULT_READ_FAILED 0x0201       /* target memory read failed */
#define VANTREL_TIP_RESULT_BAD_REGISTER 0x0300      /* register number not valid */
#define VANTREL_TIP_RESULT_REGISTER_READ 0x0301     /* register read failed */
#define VANTREL_TIP_RESULT_REGISTER_WRITE 0x0302    /* register write failed */
#define VANTREL_TIP_RESULT_TARGET_RUNS 0x0402       /* refused: the target runs */
#define VANTREL_TIP_RESULT_REENTERED 0x0403         /* refused: called inside a plug-in call */
#define VANTREL_TIP_RESULT_NO_SOURCE_LINE 0x0500    /* the address has no source line */
#define VANTREL_TIP_RESULT_NOT_FOUND 0x0501
#define VANTREL_TIP_RESULT_NOT_SUPPORTED 0x1000

/* --- Status notices given to TipNtcStsChg --- */
#define VANTREL_TIP_STATUS_RUN_STARTED 4
#define VANTREL_TIP_STATUS_PROGRAM_LOADED 80
#define VANTREL_TIP_STATUS_STOPPED 104

/* --- Register numbers (services READ_REGISTER and WRITE_REGISTER) --- */
#define VANTREL_TIP_REGISTER_R0 0          /* r0 to r31: 0 to 31 */
#define VANTREL_TIP_REGISTER_PC 32
#define VANTREL_TIP_REGISTER_SYSTEM 256    /* system register n: 256 + n, n 0 to 20 */
#define VANTREL_TIP_REGISTER_EIPC 256
#define VANTREL_TIP_REGISTER_EIPSW 257
#define VANTREL_TIP_REGISTER_FEPC 258
#define VANTREL_TIP_REGISTER_FEPSW 259
#define VANTREL_TIP_REGISTER_ECR 260
#define VANTREL_TIP_REGISTER_PSW 261
#define VANTREL_TIP_REGISTER_CTPC 272
#define VANTREL_TIP_REGISTER_CTPSW 273
#define VANTREL_TIP_REGISTER_DBPC 274
#define VANTREL_TIP_REGISTER_DBPSW 275
#define VANTREL_TIP_REGISTER_CTBP 276
#define VANTREL_TIP_REGISTER_LAST 276

/* --- The buffers a service writes into: the caller's buffer must hold this many bytes. A
 * longer text is cut to fit, with its terminating NUL; the result is the same as for a text
 * that fits. --- */
#define VANTREL_TIP_SYMBOL_NAME_SIZE 256   /* ADDRESS_SYMBOL: the name */
#define VANTREL_TIP_FILE_NAME_SIZE 256     /* ADDRESS_SOURCE: the file */
#define VANTREL_TIP_FUNCTION_NAME_SIZE 256 /* ADDRESS_SOURCE: the function */
/* SHOW_SOURCE_LINE hands the file name to the program in a request buffer of this size (a
 * longer name is cut). */
#define VANTREL_TIP_REQUEST_FILE_SIZE 1024

/* --- Service indices --- */
#define VANTREL_TIP_NONE_0 0            /* TipNoArguments: returns 0 */
#define VANTREL_TIP_NONE_1 1            /* TipNoArguments: returns 0 */
#define VANTREL_TIP_CAPABILITY 2        /* TipCapabilityFn: *out := 1 */
#define VANTREL_TIP_READ_MEMORY 3       /* TipReadMemoryFn */
#define VANTREL_TIP_WRITE_MEMORY 4      /* TipWriteMemoryFn */
#define VANTREL_TIP_READ_REGISTER 5     /* TipReadRegisterFn */
#define VANTREL_TIP_WRITE_REGISTER 6    /* TipWriteRegisterFn */
#define VANTREL_TIP_SYMBOL_ADDRESS 7    /* TipSymbolAddressFn */
#define VANTREL_TIP_ADDRESS_SYMBOL 8    /* TipAddressSymbolFn */
#define VANTREL_TIP_IS_RUNNING 9        /* TipQueryFn: *out := 1 while the target runs */
#define VANTREL_TIP_SHOW_SOURCE_LINE 10 /* TipAddressFn */
#define VANTREL_TIP_SHOW_ADDRESS 11     /* TipAddressFn */
#define VANTREL_TIP_SHOW_MEMORY 12      /* TipAddressFn */
#define VANTREL_TIP_ADDRESS_SOURCE 13   /* TipAddressSourceFn */
#define VANTREL_TIP_GO 14               /* TipNoArguments */
#define VANTREL_TIP_TRACE 15            /* TipNoArguments: leaves source view, one trace */
#define VANTREL_TIP_STOP 16             /* TipNoArguments */
#define VANTREL_TIP_UNSUPPORTED_17 17   /* TipNoArguments: VANTREL_TIP_RESULT_NOT_SUPPORTED */
#define VANTREL_TIP_ZERO_QUERY 18       /* TipQueryFn: *out := 0 */
#define VANTREL_TIP_SET_BREAKPOINT 19   /* TipAddressFn */
#define VANTREL_TIP_CLEAR_BREAKPOINT 20 /* TipAddressFn */
#define VANTREL_TIP_NONE_21 21          /* TipNoArguments: returns 0 */
#define VANTREL_TIP_FIRST_UNSUPPORTED 22 /* 22 to 42: VANTREL_TIP_RESULT_NOT_SUPPORTED */
#define VANTREL_TIP_SERVICE_COUNT 43

/* --- The services' types ---
 * Services that need the target refuse with VANTREL_TIP_RESULT_TARGET_RUNS from the start of
 * a run until its stop was processed (notice VANTREL_TIP_STATUS_STOPPED): READ_MEMORY,
 * WRITE_MEMORY, READ_REGISTER, WRITE_REGISTER, SHOW_ADDRESS, SHOW_MEMORY, GO, TRACE,
 * SET_BREAKPOINT, CLEAR_BREAKPOINT; a refused call writes nothing. READ_MEMORY, WRITE_MEMORY,
 * READ_REGISTER and WRITE_REGISTER refuse the same way while the debugger waits for an answer
 * of the board (a call made meanwhile): the call may be made again once it came.
 *
 * Requests: WRITE_MEMORY and WRITE_REGISTER (the windows are refreshed; a PC write also
 * redraws the code), SHOW_SOURCE_LINE, SHOW_ADDRESS, SHOW_MEMORY, GO, TRACE, STOP,
 * SET_BREAKPOINT and CLEAR_BREAKPOINT hand a request to the debugger and let it run until it
 * has taken it, at most 1000 heartbeat ticks. A request it has not taken by then (it was busy,
 * or a run began and goes on) stays posted and may still be carried out later; the service
 * returns VANTREL_TIP_RESULT_OK in either case. */
/* The table's entries: a generic function pointer, cast to the service's type below. */
typedef void (*TipServiceEntry)(void);

typedef int32_t (*TipNoArguments)(void);
typedef int32_t (*TipCapabilityFn)(int32_t ignored0, int32_t ignored1, int32_t* out);
/* *done is 0 after a failed access and count after a successful one; untouched when the
 * call was refused. A range with a byte outside the memory map of the board configuration
 * fails as the debugger's own commands refuse it, without reaching the board. */
typedef int32_t (*TipReadMemoryFn)(uint32_t address, uint16_t count, uint16_t* done,
                                   uint8_t* buffer);
typedef int32_t (*TipWriteMemoryFn)(uint32_t address, uint16_t count, const uint8_t* buffer,
                                    uint16_t* done);
typedef int32_t (*TipReadRegisterFn)(uint16_t number, uint32_t* value);
typedef int32_t (*TipWriteRegisterFn)(uint16_t number, uint32_t value);
/* The global symbol of that name (as the debugger lists it, "_main"). */
typedef int32_t (*TipSymbolAddressFn)(const char* name, uint32_t* address);
/* The symbol at or below the address: name (VANTREL_TIP_SYMBOL_NAME_SIZE bytes) and
 * *offset := address - the symbol's address. */
typedef int32_t (*TipAddressSymbolFn)(uint32_t address, char* name, int32_t* offset);
typedef int32_t (*TipQueryFn)(int16_t* out);
typedef int32_t (*TipAddressFn)(uint32_t address);
/* The source line that begins exactly at the address: file (VANTREL_TIP_FILE_NAME_SIZE
 * bytes), line, and function (VANTREL_TIP_FUNCTION_NAME_SIZE bytes): the name of the symbol at
 * or below the address without its leading '_', or "" for a symbol without one. */
typedef int32_t (*TipAddressSourceFn)(uint32_t address, char* file, char* function,
                                      uint16_t* line);

/* --- The entries a plug-in exports --- */
int32_t TipInit(void* instance, int32_t reserved, const TipServiceEntry* services);
int32_t TipExit(void);
int32_t TipGetImpLvl(int32_t argument0, int32_t argument1, int32_t argument2);
int32_t TipNtcStsChg(int32_t status);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_PLUGIN_H */
