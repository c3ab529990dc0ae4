#pragma once

#include <QImage>

// The start-up picture of the connection dialog ("OstrelImage"): a shield with a key, the
// vault's emblem. Drawn once, large enough to be scaled down to any place it is shown.
QImage BKOstrelImage();
