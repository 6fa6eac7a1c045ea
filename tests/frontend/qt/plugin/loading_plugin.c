/* A plug-in for the host's loading tests, written in C against the plug-in header. It appends
 * what it is asked to the file named by VANTREL_TEST_PLUGIN_LOG: "init <r>" (r: the result of
 * the is-running service called from inside TipInit), "notice <status> <r> <main>" (r likewise,
 * from inside the notice; main 1 when it came on the process's main thread), "level <a> <b> <c>"
 * (TipGetImpLvl's arguments; it answers a * 1000000 + b * 1000 + c) and "exit". Built in
 * variants: LOADING_PLUGIN_REFUSE makes TipInit refuse, LOADING_PLUGIN_NO_LEVEL leaves out the
 * TipGetImpLvl entry. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "frontend/qt/plugin/vantrel_plugin.h"

static const TipServiceEntry* g_services;

static void Record(const char* text, int32_t first, int32_t second, int32_t third, int fields) {
  const char* name = getenv("VANTREL_TEST_PLUGIN_LOG");
  FILE* log = name ? fopen(name, "a") : NULL;
  if (!log) return;
  if (fields == 0) fprintf(log, "%s\n", text);
  if (fields == 1) fprintf(log, "%s %d\n", text, (int)first);
  if (fields == 2) fprintf(log, "%s %d %d\n", text, (int)first, (int)second);
  if (fields == 3) fprintf(log, "%s %d %d %d\n", text, (int)first, (int)second, (int)third);
  fclose(log);
}

static int32_t AskRunning(void) {
  int16_t running = -1;
  return ((TipQueryFn)g_services[VANTREL_TIP_IS_RUNNING])(&running);
}

int32_t TipInit(void* instance, int32_t reserved, const TipServiceEntry* services) {
  (void)instance;
  (void)reserved;
  g_services = services;
  Record("init", AskRunning(), 0, 0, 1);
#ifdef LOADING_PLUGIN_REFUSE
  return 7;
#else
  return 0;
#endif
}

int32_t TipExit(void) {
  Record("exit", 0, 0, 0, 0);
  return 0;
}

#ifndef LOADING_PLUGIN_NO_LEVEL
int32_t TipGetImpLvl(int32_t argument0, int32_t argument1, int32_t argument2) {
  Record("level", argument0, argument1, argument2, 3);
  /* An answer that tells each argument by its place. */
  return argument0 * 1000000 + argument1 * 1000 + argument2;
}
#endif

int32_t TipNtcStsChg(int32_t status) {
  const int on_main_thread = syscall(SYS_gettid) == getpid();
  Record("notice", status, AskRunning(), on_main_thread, 3);
  return 0;
}
