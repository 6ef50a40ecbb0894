#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QRgb>
#include <QSize>

// The colours and metrics of message rows and of the quoted-message block, named once. Rows
// draw with fixed pixel geometry; only pictures follow the device pixel ratio.
namespace KivChat::RowStyle {

// A colour from its "#RRGGBB" value.
constexpr QColor hex(QRgb rgb)
{
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

// The font at a pixel size, and at a weight when one is given.
inline QFont pixelFont(QFont font, int pixelSize, int weight = -1)
{
    font.setPixelSize(pixelSize);
    if (weight >= 0)
        font.setWeight(weight);
    return font;
}

// ---- The frame of a row ----
constexpr QMargins Margins(22, 10, 22, 10);
constexpr int AvatarSide = 34;
constexpr int NameLineHeight = 19;
constexpr int BubbleIndent = 44;     // from the available area's edge to the bubble
constexpr int MultiSelectShift = 40; // other people's rows move right for the check box
constexpr int CheckBoxSide = 16;
constexpr int CheckBoxLeft = 12; // from the available area's top-left corner
constexpr int CheckBoxTop = 9;
constexpr int BubbleRadius = 5;
constexpr int ResendIconSide = 20;
constexpr int SendingIconSide = 16;
constexpr int ResendIconGap = 16; // from the icon's right edge to the bubble's left edge
constexpr int AudioResendInset = 3;
constexpr int QuoteWidth = 336;

constexpr int NamePixelSize = 12;
constexpr int NameMaxWidth = 240;
constexpr int NameGap = 5; // between the badge (or the strip's edge) and the name
constexpr int BadgePixelSize = 10;

constexpr QColor RowBackground = hex(0xF5F5F5);
constexpr QColor HighlightStart = hex(0xEAECF0);
constexpr int HighlightMs = 1500;
constexpr int HighlightLoops = 2;
constexpr QColor TickedTint(218, 222, 228, 76);
constexpr QColor OwnBubble = hex(0xD2F0E7);
constexpr QColor OtherBubble = hex(0xFFFFFF);
constexpr QColor BlockedBubble(28, 31, 37, 13);
constexpr QColor ImageOutline = hex(0xEBEBEB);
constexpr QColor GreyText = hex(0x999999); // sender names, badges and flat lines
constexpr QColor BadgeOutline = hex(0xD3D3D3);

// ---- Flat rows ----
constexpr QMargins NoticeMargins(0, 8, 0, 8); // event, pinned-message and recalled lines
constexpr QMargins LineMargins(0, 5, 0, 5);   // time, "more", separator and mute lines
constexpr int FlatPixelSize = 12;
constexpr QColor BlockNoteText(0, 0, 0, 76);
constexpr QColor FlatText(56, 64, 74, 125); // time, new-messages and recalled lines
constexpr int LineAllowance = 5;            // added to the width of a one-line text
constexpr int TimePixelSize = 10;           // drawn smaller than it is measured
constexpr QColor MoreText = hex(0x009265);
constexpr int SpinnerWidth = 12; // the strip the show-more row's animation is drawn in

// The new-messages line: a rule on each side of the text, whatever the row's width.
constexpr QSize SeparatorContent(100, 25);
constexpr int SeparatorRule = 140;
constexpr int SeparatorGap = 12; // between the text and a rule
constexpr QColor SeparatorRuleColour(218, 222, 228);

// ---- Notice lines (events, recalled messages, mute and pin notices): grey text on a faint pill ----
namespace Notice {

constexpr QColor Pill = hex(0x1C1F25);
constexpr qreal PillOpacity = 0.05;
constexpr QSize PillGrowth(12, 4); // beyond the text
constexpr qreal PillRadius = 2.0;
constexpr int PixelSize = 12;
constexpr int TextWidth = 475; // an event line wraps here
constexpr int LinkLineHeight = 150; // per cent, the line of an event that ends with a link
constexpr QColor LinkColour = hex(0x009265);
constexpr QColor DimmedLink = hex(0x98CBBB);
constexpr int RecallWindowSecs = 86400; // one's own text may be edited again this long
constexpr int RecallCheckMs = 5000;

} // namespace Notice

// ---- The guide card of a class's new owner ----
namespace OwnerCard {

constexpr int Width = 432;
constexpr int BaseHeight = 231; // with texts of one line each
constexpr int TitleHeight = 51;
constexpr int ButtonInset = 14; // left and right of the buttons
constexpr int ButtonHeight = 76;
constexpr int ButtonGap = 12; // from the upper button's bottom row
constexpr int Radius = 8;
constexpr QColor Border = hex(0xECECEC);
constexpr QColor GradientStart = hex(0xF0F8F6);
constexpr QColor GradientEnd = hex(0xF8F9FA);
constexpr int TitlePixelSize = 15;
constexpr int TitleWeight = 57;
constexpr QColor Title = hex(0x232323);
constexpr QColor Button = hex(0xFFFFFF);
constexpr QMargins ShadowReach(20, 14, 20, 26); // of the hovered button's shadow
constexpr int IconSide = 42;
constexpr int IconLeft = 22;
constexpr int TextGap = 12; // from the icon to the texts
constexpr int TextWidth = 276;
constexpr int TextBoxHeight = 100;
constexpr int MeasureBoxHeight = 800;
constexpr int ButtonTitleTop = 17;
constexpr int ButtonTitleHeight = 20;
constexpr int ButtonTitlePixelSize = 14;
constexpr int ButtonTitleWeight = 57;
constexpr QColor ButtonTitle = hex(0x333333);
constexpr int TextTop = 5; // under the button's title
constexpr int TextPixelSize = 11;
constexpr int TextWeight = 50;
constexpr int OneLine = 15; // a text taller than this makes its button taller
constexpr QColor ButtonText = hex(0x666666);
constexpr int ArrowSide = 20;
constexpr int ArrowRight = 36; // from the button's right edge

} // namespace OwnerCard

// ---- The card of a class notice ----
namespace NoticeCard {

constexpr int Width = 320;
constexpr int HeadHeight = 45;   // the heading over the excerpt, and the card's fixed part
constexpr int TextWidth = 280;   // each line of the excerpt
constexpr int TextInset = 20;    // the excerpt's left and right margins
constexpr int TextPixelSize = 14;
constexpr int TextWeight = 50;
constexpr int LinesWithFooter = 4;
constexpr int LinesWithoutFooter = 5;
constexpr int FooterDays = 7; // a non-teacher's footer shows this many days after sending
// What the body adds under the excerpt: with a footer, without one (elided or not), each with
// and without the attachment line.
constexpr int FooterBodyAttach = 40;
constexpr int FooterBody = 18;
constexpr int ElidedBodyAttach = 77;
constexpr int ElidedBody = 48;
constexpr int PlainBodyAttach = 45;
constexpr int PlainBody = 30;
constexpr int FooterHeight = 42;

constexpr QRect IconRect(20, 16, 16, 16);
constexpr int TitleLeft = 40;
constexpr int TitleTop = 14;
constexpr int TitleRight = 38; // from the card's right edge
constexpr int TitleWeight = 57;
constexpr QColor Title = hex(0x1C1F25);
constexpr QColor Text = hex(0x525D6D);
constexpr QColor Dots = hex(0xB2BBC5);
constexpr qreal DotRadius = 1.5;
constexpr int DotsY = 23;
constexpr int DotsRight = 19; // the rightmost dot's centre from the right edge
constexpr int DotStep = 5;
constexpr QSize MoreButton(17, 17);
constexpr int MoreRight = 32; // the menu mark's hit square from the right edge
constexpr int MoreTop = 15;

constexpr int AttachGap = 10; // from the excerpt to the attachment line
constexpr int AttachLineHeight = 17;
constexpr int AttachIconLeft = 18;
constexpr int AttachTextLeft = 36;
constexpr int AttachPixelSize = 12;
constexpr int IconSide = 16;
constexpr QColor Grey = hex(0x8D9AA9); // attachments and the footer's count

constexpr int ViewAllLeft = 20; // painted
constexpr int ViewAllHitLeft = 24;
constexpr int ViewAllTop = 40; // from the bottom
constexpr int ViewAllHitTop = 38;
constexpr int ViewAllBottom = 20;
constexpr int ViewAllHeight = 18;
constexpr QColor ViewAll = hex(0x7488AE);

constexpr int FooterPixelSize = 13;
constexpr int FooterInset = 12; // the footer's texts from its top and bottom
constexpr int RuleLeft = 20;
constexpr int RuleRight = 21;
constexpr QColor Rule(0, 0, 0, 13);
constexpr QColor Action = hex(0x009265);
constexpr int ActionRight = 20;      // the action text's end from the right edge
constexpr int ArrowActionRight = 31; // the same, with the arrow after it
constexpr int ArrowSide = 14;
constexpr int ArrowRight = 27;
constexpr int ArrowTop = 14;
constexpr int MarkRight = 38; // beyond the action text
constexpr int MarkTop = 13;
constexpr int ActionPad = 24; // the action's hit area beyond the text
constexpr int ArrowActionPad = 17;
constexpr int ArrowExtent = 11;
constexpr int ActionHitShift = 5;
constexpr int ActionHitGrowth = 10;

} // namespace NoticeCard

// ---- The contact card ----
namespace ContactCard {

constexpr QSize Size(272, 98);
constexpr QMargins Content(12, 12, 12, 38); // avatar and name
constexpr int AvatarSide = 48;
constexpr int NameGap = 16;
constexpr int NamePixelSize = 14;
constexpr int FootHeight = 26;
constexpr int FootInset = 12;
constexpr int LabelPixelSize = 12;
constexpr qreal RuleOpacity = 0.05;
constexpr QPoint DotsInset(13, 11); // the rightmost dot's centre, from the bubble's bottom right
constexpr int DotStep = 5;
constexpr qreal DotRadius = 1.5;
constexpr QMargins HotSpot(0, 0, 10, 3); // the dots' 20 px square, inside the bubble's bottom right
constexpr int HotSpotSide = 20;
constexpr QColor Name = hex(0x1C1F25);
constexpr QColor Label = hex(0x8D9AA9);
constexpr QColor Dots = hex(0xB2BBC5);

} // namespace ContactCard

// ---- The class-homepage card ----
namespace HomepageCard {

constexpr int Width = 272;
constexpr QMargins Inner(12, 12, 12, 4);
constexpr int TitlePixelSize = 14;
constexpr int TextPixelSize = 12;
constexpr int TitleLine = 20, TitleLines = 40;
constexpr int TextLines = 36, TextLinesLong = 51;
constexpr int FooterHeight = 28;
constexpr int Gap = 8;
constexpr int IconSide = 36;
constexpr int IconGap = 10;
constexpr int MenuSide = 20;
constexpr int ElideAllowance = 15; // taken off the lines' total width
constexpr int RuleDrop = 2;
constexpr int FooterTextDrop = 7;
constexpr int FooterTextHeight = 17;
constexpr int FooterTextRoom = 40;
constexpr int MenuDrop = 5;
constexpr int MenuHitDrop = 10; // from the footer's top
constexpr qreal RuleOpacity = 0.08;
constexpr QColor Title = hex(0x1C1F25);
constexpr QColor Text = hex(0x8D9AA9);

} // namespace HomepageCard

// ---- The invitation cards (meetings, temporary classrooms, trial lessons) ----
namespace InvitationCard {

constexpr int CardRadius = 8;
constexpr QMargins Padding(15, 12, 15, 12);
constexpr int HeadHeight = 24;     // the teacher's avatar and name
constexpr int HeadAdvance = 36;    // from the head line to the time band
constexpr int AvatarGap = 8;
constexpr int TimeHeight = 32;
constexpr int TimePixelSize = 30;
constexpr int TimeWeight = 25;
constexpr int DayGap = 10;
constexpr int DayPixelSize = 10;
constexpr int NamePixelSize = 12;
constexpr int TextPixelSize = 14;
constexpr int EndedGap = 6;
constexpr int BandAdvance = 40;    // from the time band to the class line
constexpr QSize ButtonSize(54, 24);
constexpr int ButtonRadius = 3;
constexpr int HitBandHeight = 40;  // the button's hit area is centred in this band
constexpr QColor Grey = hex(0x8A8A8B);
constexpr QColor Time = hex(0x1A1A47);
constexpr QColor Day = hex(0x8D8D8D);
constexpr QColor ClassName = hex(0x737373);
constexpr QColor Enter = hex(0x4C6DF2);
constexpr QColor Note = hex(0x5774F3);

// The temporary classroom's card, on the row's own bubble.
constexpr QSize TempCardSize(272, 147);
constexpr int TempRadius = 5;
constexpr int TempInset = 16;
constexpr int TempTitleWidth = 190;
constexpr int TempTitleWeight = 57;
constexpr int TempTitleGap = 8;
constexpr int TempLinePixelSize = 13;
constexpr int TempLineGap = 2;
constexpr QMargins TempButton(20, 99, 20, 16); // the painted button, inside the bubble
constexpr QMargins TempButtonHit(20, 100, 20, 16);
constexpr int TempButtonRadius = 6;
constexpr QColor TempTitle = hex(0x38404A);
constexpr QColor TempLine = hex(0x525D6D);
constexpr QColor TempEnter = hex(0x009265);
constexpr QColor TempDisabled = hex(0xD9D9D9);

// The trial lesson's card, on the row's own bubble.
constexpr QSize TrialCardSize(328, 123);
constexpr int TrialInset = 9;           // the icon's and the foot label's left inset; the text's bottom margin
constexpr int TrialIconSize = 60;
constexpr int TrialIconTop = 10;
constexpr int TrialIconGap = 8;
constexpr int TrialTitleTop = 11;
constexpr int TrialTitlePixelSize = 14;
constexpr int TrialNameWidth = 60;      // the teacher's name is elided to this
constexpr int TrialSmallPixelSize = 12;
constexpr int TrialFootHeight = 29;     // painted
constexpr int TrialFootHit = 31;        // the button's hit band
constexpr int TrialButtonInset = 10;
constexpr QColor TrialTitle = hex(0x202020);
constexpr QColor TrialText = hex(0x666666);
constexpr QColor TrialLine = hex(0xC5C8D0);
constexpr QColor TrialLabel = hex(0x999999);
constexpr QColor TrialEnter = hex(0x30BA78);

} // namespace InvitationCard

// ---- The class card (a shared open course) ----
namespace ClassCard {

constexpr QSize CardSize(238, 86);
constexpr int Margin = 10;
constexpr int ContentBottom = 36;   // the content area ends this far above the bubble's bottom
constexpr QSize AvatarSize(40, 40);
constexpr int AvatarGap = 13;
constexpr int NamePixelSize = 14;
constexpr int FootHeight = 26;      // painted
constexpr int FootHit = 27;         // the buttons' hit band, and what the body leaves out
constexpr int FootPixelSize = 12;
constexpr int ButtonInset = 10;
constexpr int ButtonGap = 10;
constexpr QColor Name = hex(0x000000);
constexpr QColor Line = hex(0xD8D8D8);
constexpr QColor Label(0, 0, 0, 102);
constexpr QColor Button = hex(0x009265);
constexpr QColor Busy = hex(0xD3D3D3);

} // namespace ClassCard

// ---- The quoted-message block ----
namespace Quote {

constexpr int ContentIndent = 11; // accent bar and its gap
constexpr int AccentWidth = 3;
constexpr int AccentRadius = 2;
constexpr int FileIconSide = 16;
constexpr int FileIconReserve = 20; // the icon and 4 pixels before the text
constexpr int PixelSize = 12;
constexpr int NameWeight = 57;
constexpr int ContentWeight = 50;
constexpr int ThumbnailHeight = 40;
constexpr int ThumbnailRadius = 2;
constexpr int LabelMinHeight = 16;   // a label is at least as high as the file icon
constexpr int TwoLineAllowance = 10; // taken off twice the content width, scaled
constexpr int Spacing = 4;           // between the name line and the content
constexpr int ImageSpacing = 8;
constexpr QMargins UnderMessage(0, 0, 6, 0);
constexpr QMargins InComposer(0, 0, 5, 8);

constexpr QColor Accent = hex(0xCCCCCC);
constexpr QColor OwnAccent(0, 146, 101, 102);
constexpr QColor Grey = hex(0x808080); // name and content
constexpr QColor ComposerName = hex(0x4D4D4D);
constexpr QColor Background = hex(0xFFFFFF);
constexpr QColor DocumentText = hex(0x38404A); // text without a colour of its own

} // namespace Quote

// ---- File cards ----
namespace File {

constexpr int CardWidth = 272;
constexpr int OneLineHeight = 68;
constexpr int TwoLineHeight = 85;
constexpr int TwoLineAdvance = 217; // a name this wide at NamePixelSize takes two lines
constexpr int CoverShort = 153;     // the sides of a video cover
constexpr int CoverLong = 272;
constexpr QMargins QuoteMargins(15, 8, 15, 8);
constexpr int QuoteGap = 12; // between the quote block and the card
constexpr int Radius = 5;
constexpr int Inset = 12; // the inner rectangle of the buttons and the menu mark
constexpr int IconSide = 32;
constexpr int IconLeft = 8;
constexpr int IconTop = 16;
constexpr int PieIconInset = 2;            // the pie over the icon is narrower on both sides
constexpr QMargins TextMargins(48, 12, 8, 12);
constexpr int NamePixelSize = 14;
constexpr int NameAllowance = 9; // taken off two lines of text when the name is elided
constexpr int LinePixelSize = 12;
constexpr int FailurePixelSize = 11;
constexpr int FailureIconGap = 4;
constexpr int ButtonPixelSize = 12;
constexpr int ButtonGap = 10;
constexpr int SizeLineRaise = 6;
constexpr int AuthorRaise = 2;
constexpr int TwoLineExtension = 4; // the size line moves down under a name of two lines
constexpr int ResendGap = 15;       // from the resend icon to the card
constexpr int MenuDotRadius = 15; // tenths of a pixel
constexpr int MenuDotsRight = 9;
constexpr int MenuDotsUp = 7;
constexpr int MenuDotStep = 5;
constexpr int MenuHitLeft = 30; // the three dots' hit area, from the inner bottom-right corner
constexpr int MenuHitUp = 13;
constexpr int MenuHitWidth = 33;
constexpr int MenuHitHeight = 23;
constexpr int HoverFoot = 30; // the bottom of a card that does not open the file
constexpr int PlayMarkSide = 48;
constexpr int CoverTextInset = 8;
constexpr int CoverTextBottom = 5;
constexpr int CoverNameBottom = 22;
constexpr int CoverNamePixelSize = 13;
constexpr int CoverTextPixelSize = 12;
constexpr qreal CoverTextOpacity = 0.8;
constexpr int PieStart = 1440;   // sixteenths of a degree: the top
constexpr int PieMinSpan = 100;  // drawn when less than a sixteenth remains
constexpr qreal PieOpacity = 0.2;
constexpr qreal CoverPieOpacity = 0.5;
constexpr qreal FailedCoverPieOpacity = 0.1;
constexpr int PieClipRadius = 3;
constexpr int PieGrow = 12;
constexpr int TagPixelSize = 12;
constexpr int TagIconSide = 10;
constexpr int TagGap = 2;
constexpr int TagTop = 6;

constexpr QColor Card = hex(0xFFFFFF);
constexpr QColor Name = hex(0x232323);
constexpr QColor Failure = hex(0x999999);
constexpr QColor Button = hex(0x009265);
constexpr QColor SizeLine = hex(0x8D9AA9);
constexpr QColor MenuDots = hex(0xB2BBC5);
constexpr QColor CoverBorder = hex(0xEBEBEB);
constexpr QColor Tag = hex(0xC5C8D0);

} // namespace File

// ---- Picture rows ----
namespace Image {

constexpr QSize MaxPicture(320, 160); // the box a picture is fitted into
constexpr int MinSide = 30;           // a side shorter than this is shown this long
constexpr QSize Placeholder(55, 44);
constexpr int Border = 1; // around the picture, on each side
constexpr int Radius = 5;
constexpr QMargins QuoteMargins = File::QuoteMargins;
constexpr int QuoteGap = File::QuoteGap; // between the quote block and the picture
constexpr qreal PieOpacity = 0.5;
constexpr qreal FailedPieOpacity = 0.1;
constexpr int FootHeight = 24; // the saved-to-cloud badge under the bubble
constexpr int BadgeTop = 6;    // from the bubble's bottom
constexpr int BadgePixelSize = 12;
constexpr int BadgeMarkSide = 10;
constexpr int BadgeSide = 9; // padding left and right
constexpr int BadgeGap = 4;  // between the mark and the text
constexpr int BadgeMarkInset = 4; // above and below the mark
constexpr QColor Outline = ImageOutline;
constexpr QColor Badge = File::Tag;
constexpr QColor BadgeText = hex(0xFFFFFF);

} // namespace Image

// ---- Exam and homework shares (file cards otherwise) ----
namespace Share {

constexpr QColor ExamFailure = hex(0x999999);
constexpr QColor HomeworkFailure = hex(0x8D9AA9);
constexpr QColor TestPaperFailure = HomeworkFailure;

} // namespace Share

// ---- Voice messages ----
namespace Voice {

constexpr int ContentBase = 92; // the button, the texts and the padding beside the track
constexpr int ContentHeight = 40;
constexpr int ShortBar = 42;        // the track of a message of up to ShortSeconds
constexpr int ShortSeconds = 10;
constexpr double BarPerSecond = 3.8; // the track of a longer one
constexpr int Inset = 11;            // from the bubble to the button and the track
constexpr int ButtonSide = 17;
constexpr int ButtonAdvance = 25; // from the button's left edge to the text
constexpr int PixelSize = 12;
constexpr int TextGap = 14; // from the text to the track
constexpr qreal TrackRadius = 1;
constexpr qreal KnobRadius = 5.5;
constexpr qreal DotRadius = 3;
constexpr int DotGap = 9; // from the bubble's right edge to the dot's centre
constexpr QColor Text = hex(0x000000);
constexpr QColor Track = hex(0xD8D8D8);
constexpr QColor Knob = hex(0x009265);
constexpr QColor Unplayed = hex(0xFF4A27);

} // namespace Voice

// ---- Stickers ----
namespace Sticker {

constexpr QSize Content(96, 96);
constexpr QSize Placeholder = Image::Placeholder;
constexpr int LargestFrame = 600; // a wider or taller first frame shows the placeholder

} // namespace Sticker

// ---- Text message rows ----
namespace Text {

constexpr QMargins Padding(15, 8, 15, 6); // from the bubble to the text
constexpr int LineWidth = 336;            // the widest line
constexpr int PixelSize = 14;
constexpr int QuoteGap = 12; // under the quote block
constexpr int RuleHeight = 11;
constexpr QColor Colour = hex(0x232323);
constexpr QColor Link = hex(0x417CE8);
constexpr QColor Selection(0, 146, 101, 51);

// The fraud warning under a received flagged message.
constexpr int StripWidth = 366;
constexpr int StripGap = 4; // above the warning
constexpr int StripPixelSize = 12;
constexpr int StripWeight = 50;
constexpr QColor StripText = hex(0x51545A);
constexpr QColor Complaint = hex(0x009265);

// The translation state badge under the bubble.
constexpr int FootHeight = 20;
constexpr int BadgeTop = 4;
constexpr int BadgeRadius = 2;
constexpr QColor Badge = hex(0xECECEC);

} // namespace Text

// ---- Bubbles of one grey paragraph: messages blocked by the system or by a member ----
namespace Blocked {

constexpr QMargins Padding(15, 6, 15, 4); // from the bubble to the text
constexpr int TextWidth = 330;            // the widest line; narrower than a text row's
constexpr int ParagraphAllowance = 2;     // under the paragraph; the unsupported row's too
constexpr QColor Link = hex(0x0729F5);

} // namespace Blocked

// ---- Pin notices: their line is drawn half transparent ----
namespace Pin {

constexpr QColor Text = hex(0x38404A);
constexpr qreal TextOpacity = 0.5;

} // namespace Pin

// ---- The questionnaire card ----
namespace Survey {

constexpr QSize CardSize(216, 217);
constexpr QSize PictureSize(214, 120);
constexpr int ButtonHeight = 36;
constexpr int Radius = 5;
constexpr int TextInset = 10;
constexpr int TextPixelSize = 12;
constexpr int ButtonPixelSize = 14;
constexpr QColor TextColour = hex(0x808080);
constexpr QColor Button = hex(0x009265);

} // namespace Survey

// ---- Micro-lecture share and invitation cards ----
namespace Microlecture {

constexpr int CardWidth = 214;
constexpr int CoverHeight = 120;   // the card is the cover over its text band
constexpr int TextBand = 60;
constexpr int LongTextBand = 80;   // a title wider than one line
constexpr int OneLineTitleWidth = 184;
constexpr QSize CoverLimit(428, 240); // a sender's cover is decoded at most this large
constexpr int Radius = 4;
constexpr int PlayMark = 42;
constexpr int TextInset = 10;
constexpr int TitlePixelSize = 14;
constexpr QColor Title = hex(0x1D1D1D);
constexpr int AuthorFoot = 20; // the bottom of a share card that opens nothing
constexpr int AuthorRow = 36;
constexpr int Avatar = 14;
constexpr int AuthorIndent = 20;
constexpr int AuthorPixelSize = 12;
constexpr QColor Author = hex(0xB5B5B5);
constexpr int TagPixelSize = 10;
constexpr int TagPadding = 4;
constexpr int TagRadius = 2;
constexpr int TagInset = 6;
constexpr QColor Tag = hex(0x009265);
constexpr QSize DetailPage(972, 376);
// The invitation card: the cover over one text band, and its dialog.
constexpr int InviteNameChars = 10; // a longer sender's name is cut here and ends in "..."
constexpr int InviteDialogTitlePixelSize = 16;
constexpr int JoinedPageDelayMs = 1000; // the success pop-up shows first

} // namespace Microlecture

// ---- LMS activity cards: title, description and a small cover over a foot line ----
namespace LmsCard {

constexpr int Width = 272;                  // the content
constexpr QMargins CardPadding(12, 12, 12, 4); // from the bubble to the card area
constexpr int TitleLine = 20;
constexpr int TitleOneLineWidth = 248;
constexpr int DescLine = 18;
constexpr int DescWidth = 198;
constexpr int DescOneBoxWidth = 396;        // two lines of description
constexpr int CoverSide = 36;
constexpr int FixedHeight = 58;             // gaps, rule and foot line
constexpr int TitleWeight = 57;
constexpr int MeasureWeight = 63;
constexpr QColor Title = hex(0x1C1F25);
constexpr QColor Description = hex(0x8D9AA9);
constexpr qreal RuleOpacity = 0.08;

} // namespace LmsCard

// ---- Assistant messages: rich text or a card with its cover, and the evaluation foot ----
namespace Assistant {

constexpr int TextMaxWidth = 336;
constexpr QMargins TextPadding(15, 12, 15, 12);
constexpr int CardWidth = 320;
constexpr int CoverHeight = 160;
constexpr int TitleTop = 172;               // the cover and a 12-px gap
constexpr int TitleOneLineWidth = 273;      // an advance below this takes one line
constexpr int DescWidth = 272;
constexpr int FootHeight = 35;
constexpr int DescFoot = 47;                // below the description: gap and foot
constexpr int NoDescFoot = 45;
constexpr int EvaluationHeight = 98;
constexpr int CardRadius = 4;
constexpr QColor OtherLink = hex(0x009265);
constexpr QColor OtherText = hex(0x232323);
constexpr QColor CoverFill = hex(0xFBFBFB);
constexpr QColor LoadingText = hex(0xB3B3B3);
constexpr QColor CardTitle = hex(0x1C1F25);
constexpr QColor CardDescription = hex(0x8D9AA9);
constexpr QColor FootText = hex(0xB2BBC5);
constexpr QColor Selection = hex(0x0078D7);
constexpr QColor Prompt = hex(0x525D6D);
constexpr QColor ButtonFrame = hex(0xDADEE4);
constexpr QColor HelpfulFill = QColor(0, 146, 101, 20);
constexpr QColor HelpfulText = hex(0x009265);
constexpr QColor UnhelpfulFill = hex(0xFAEDED);
constexpr QColor UnhelpfulText = hex(0xBD2D2D);
constexpr QColor OtherChoiceFill = hex(0xF5F5F5);

} // namespace Assistant

} // namespace KivChat::RowStyle
