/* Resource ids, shared by kelvora.rc and the C++ code (the rc compiler understands only macros). */
#ifndef KELVORA_RESOURCE_H
#define KELVORA_RESOURCE_H

#define IDR_CONTEXT_MENU 101
#define IDI_KELVORA 102

/* Commands of the context menu; the code names them ID_* in app/Messages.h. */
#define IDM_EXIT 40002
#define IDM_SELECT_REGION 40007
#define IDM_WHOLE_SCREEN 40010
#define IDM_SETTINGS 40012
#define IDM_ABOUT 40014
#define IDM_TOGGLE_WINDOW_SELECTOR 40016

#endif
