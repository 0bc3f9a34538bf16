// The phone's display cutout, reported by ApexDriftActivity (Java UI thread) and applied on the
// game's main thread, where Screen is read. Only the Android build has this entry point.
#ifdef __ANDROID__
#include <jni.h>

#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/sdk/main_thread.h"

extern "C" JNIEXPORT void JNICALL Java_com_apexdrift_game_ApexDriftActivity_nativeSetSafeInsets(JNIEnv*, jclass,
                                                                                                jint left, jint top,
                                                                                                jint right,
                                                                                                jint bottom) {
    apex::ScreenInsets in;
    in.left = left > 0 ? left : 0;
    in.top = top > 0 ? top : 0;
    in.right = right > 0 ? right : 0;
    in.bottom = bottom > 0 ? bottom : 0;
    apex::MainThread::Post([in] {
        apex::Screen::SetReportedInsets(in);
        apex::Log::Info("screen: safe insets ", in.left, " ", in.top, " ", in.right, " ", in.bottom);
    });
}
#endif
