/* host/web/freetype/vestrel_ftmodule.h -- the FreeType modules of the web build: TrueType outlines
   with their own hinting, the sfnt tables and the antialiasing renderer, which is all the text needs. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
