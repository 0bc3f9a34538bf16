package com.apexdrift.game;

import android.os.Build;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, loading libSDL2.so and the game, libmain.so (which holds SDL_mixer
 * and every other library). It also tells the game where the display cutout is, so thumb
 * controls stay clear of the notch.
 */
public class ApexDriftActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    @Override
    protected void onStart() {
        super.onStart();
        View content = getWindow().getDecorView();
        content.setOnApplyWindowInsetsListener((v, insets) -> {
            reportCutout(insets);
            return v.onApplyWindowInsets(insets);
        });
        content.requestApplyInsets();
    }

    private static void reportCutout(WindowInsets insets) {
        if (Build.VERSION.SDK_INT < Build.VERSION_CODES.P) return;
        DisplayCutout cutout = insets.getDisplayCutout();
        if (cutout == null) {
            nativeSetSafeInsets(0, 0, 0, 0);
            return;
        }
        nativeSetSafeInsets(cutout.getSafeInsetLeft(), cutout.getSafeInsetTop(), cutout.getSafeInsetRight(),
                            cutout.getSafeInsetBottom());
    }

    // src/platform/sdk/android_insets.cpp: handed to the game's main thread.
    private static native void nativeSetSafeInsets(int left, int top, int right, int bottom);
}
