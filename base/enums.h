/*
 * Declares with PLOTVANE_ENUM the value sets that the chart's classes publish as enum properties.
 * Since streams store values by name, renaming a value changes what streams hold and what they
 * must contain to be read back. Several first names are the defaults of new objects: a crosshair
 * starts at chOff, and a date/time label starts at ylNone and dtNone until SetDefaults replaces
 * them.
 */
#pragma once
// The enumerations the chart, the scale and their objects share; each is one byte, written
// to property streams by value name.
#include "platform/classes.h"

namespace plotvane {

// Each list sets the order of its values in the enum. Adding a name at the end leaves the others
// where they are, while inserting one in the middle shifts every later value wherever code
// compares or stores them as numbers.
PLOTVANE_ENUM(TBkgFill, bfSimple, bfStretch, bfTile)
PLOTVANE_ENUM(TColorScheme, csBWG, csSystem)
PLOTVANE_ENUM(TFigType, ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText)
PLOTVANE_ENUM(TScaleType, sctXB, sctXT, sctYL, sctYR)
PLOTVANE_ENUM(TVerticalAlignment, vaTop, vaCenter, vaBottom)
PLOTVANE_ENUM(TYearLength, ylNone, ylYY, ylYYYY)
PLOTVANE_ENUM(TDateOrder, doMMDDYY, doDDMMYY, doYYMMDD)
PLOTVANE_ENUM(TDateForTime, dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks)
PLOTVANE_ENUM(TShadowStyle, ssFlying, ssBox)
PLOTVANE_ENUM(TFrameStyle, fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved)
PLOTVANE_ENUM(TTimeFormat, tfHHMMSS, tfHHhMM, tfAMPM)
PLOTVANE_ENUM(TCrossHMode, chOff, chHoriz, chVert, chBoth, chBox)
PLOTVANE_ENUM(TTxtLblAttachMode, tlamNone, tlamXOnly, tlamYOnly, tlamBoth)
PLOTVANE_ENUM(TTxtLblMode, tlOff, tlsimple, tlBox, tlUnderline, tlShadow)
PLOTVANE_ENUM(TMouseActMode, maNone, maPan, maPanHoriz, maPanVert, maRubberBand, maZoom, maZoomWind,
              maZoomWindPos, maZoomDrag, maDragCrossH, maDragLabel, maRotate, maRotAndZoom, maRotXOnly, maRotZOnly)
PLOTVANE_ENUM(TCaptionAnchorHoriz, cahControlLeft, cahChartLeft, cahChartCenter, cahChartRight, cahControlRight)
PLOTVANE_ENUM(TCaptionAnchorVert, cavControlTop, cavChartTop, cavChartCenter, cavChartBottom, cavControlBottom)
PLOTVANE_ENUM(TBGAreaMode, bamNone, bamLeft, bamRight, bamTop, bamBottom, bamVStripe, bamHStripe, bamRect)
PLOTVANE_ENUM(GridStyleType, gsNone, gsPoints, gsVertLines, gsHorizLines, gsLines, gsHorizDotLines,
              gsVertDotLines, gsDotLines)
PLOTVANE_ENUM(TScaleLocationHoriz, slTop, slBottom)
PLOTVANE_ENUM(TScaleLocationVert, slLeft, slRight)
PLOTVANE_ENUM(TpvLayout, pvl_X1Bottom_Y1Left, pvl_X1Bottom_Y2Left, pvl_X1Bottom_Y3Left, pvl_X1Bottom_Y4Left,
              pvl_X1Bottom_Y2Both, pvl_X2Bottom_Y2Left, pvl_X2Both_Y2Both)
PLOTVANE_ENUM(TTextBkg, tbClear, tbSolid)
PLOTVANE_ENUM(TScaleUnitAnchor, uaSclTopLft, uaSclCenter, uaSclBotRgt)

}  // namespace plotvane
