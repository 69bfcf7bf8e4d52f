#pragma once

/** Starts a private Xvfb and points DISPLAY at it; false when it did not start. */
bool startPrivateXServer();
